// Paths that lead to no folder, planted for the tests of every writer: each with the refusal
// that names it in the same words whichever writer meets it, before anything is written.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tarsil::testing {

struct NoFolderPath {
  const char* name;
  std::string path;
  std::string message;  // the whole refusal
};

// Under `folder` (which must exist): a file `informe.txt`, a link `bucle` to itself and a link
// `hacia_nada` to the missing folder `tampoco`; the paths to `file` through them.
inline std::vector<NoFolderPath> pathsToNoFolder(const std::string& folder,
                                                 const std::string& file) {
  namespace fs = std::filesystem;
  std::ofstream(folder + "/informe.txt") << "informe\n";
  std::error_code ignored;
  fs::create_symlink("bucle", folder + "/bucle", ignored);
  fs::create_symlink(folder + "/tampoco", folder + "/hacia_nada", ignored);
  const std::string real = fs::canonical(folder).string();
  return {
      {"MissingFolder", folder + "/falta/" + file, "La carpeta no existe: " + folder + "/falta"},
      {"MissingFolders", folder + "/falta/otra/" + file,
       "La carpeta no existe: " + folder + "/falta"},
      {"LinkToAMissingFolder", folder + "/hacia_nada/" + file,
       "La carpeta no existe: " + real + "/tampoco"},
      {"AFileWhereAFolderBelongs", folder + "/informe.txt/" + file,
       "Una parte de la ruta no es una carpeta: " + folder + "/informe.txt/" + file},
      {"ALoopOfLinks", folder + "/bucle/" + file,
       "Demasiados enlaces simbólicos en la ruta: " + folder + "/bucle/" + file},
  };
}

}  // namespace tarsil::testing
