# The matrix language: inversion, formula evaluator, matrix functions and the MAT statement.
target_sources(tarsil_statements PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/matrix_inversion.cpp
  ${CMAKE_CURRENT_LIST_DIR}/matrix_expression.cpp
  ${CMAKE_CURRENT_LIST_DIR}/matrix_functions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/matrix_statement.cpp)
