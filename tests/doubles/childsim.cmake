# The scriptable child of the runner tests.
add_executable(childsim ${CMAKE_CURRENT_LIST_DIR}/childsim.cpp)
target_compile_options(childsim PRIVATE ${KORVEL_WARNINGS})
target_link_libraries(childsim PRIVATE runner)
set_target_properties(childsim PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KORVEL_DOUBLES_DIR})
add_dependencies(doubles childsim)
