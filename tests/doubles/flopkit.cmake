# The stand-in for the QL floppy tool, under the tool's own name.
add_executable(flopkit_double ${CMAKE_CURRENT_LIST_DIR}/flopkit_double.cpp)
target_compile_options(flopkit_double PRIVATE ${KORVEL_WARNINGS})
set_target_properties(flopkit_double PROPERTIES OUTPUT_NAME flopkit RUNTIME_OUTPUT_DIRECTORY ${KORVEL_DOUBLES_DIR})
add_dependencies(doubles flopkit_double)
