# The expression evaluator, its functions, the result stores and the tail probabilities.
target_sources(tarsil_statements PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/expression_evaluator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/expression_functions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/result_store.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tail_probabilities.cpp
)
