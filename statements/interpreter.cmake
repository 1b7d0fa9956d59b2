# Statement runs, the interpreter, flow control and the two special SER forms.
target_sources(tarsil_statements PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/statement_runner.cpp
  ${CMAKE_CURRENT_LIST_DIR}/statement_interpreter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/flow_control.cpp
  ${CMAKE_CURRENT_LIST_DIR}/self_reference.cpp
)
