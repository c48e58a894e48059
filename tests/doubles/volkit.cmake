# The stand-in for the QXL.WIN tool, under the tool's own name.
add_executable(volkit_double ${CMAKE_CURRENT_LIST_DIR}/volkit_double.cpp)
target_compile_options(volkit_double PRIVATE ${KORVEL_WARNINGS})
set_target_properties(volkit_double PROPERTIES OUTPUT_NAME volkit RUNTIME_OUTPUT_DIRECTORY ${KORVEL_DOUBLES_DIR})
add_dependencies(doubles volkit_double)
