# korvel's QXL.WIN copies of 1,000 small files against a bare session with
# the same tool, through the benchmark's own fast stand-in for volkit (kept
# out of the doubles' directory, so no test ever starts it); run by hand
# under a display:
#   <build>/bench/volkit_bench
set(KORVEL_STANDIN_DIR ${CMAKE_BINARY_DIR}/bench/standin)
add_executable(volkit_standin ${CMAKE_CURRENT_LIST_DIR}/volkit_standin.cpp)
target_compile_options(volkit_standin PRIVATE ${KORVEL_WARNINGS})
set_target_properties(volkit_standin PROPERTIES OUTPUT_NAME volkit RUNTIME_OUTPUT_DIRECTORY ${KORVEL_STANDIN_DIR})

add_executable(volkit_bench ${CMAKE_CURRENT_LIST_DIR}/volkit_bench.cpp)
target_compile_options(volkit_bench PRIVATE ${KORVEL_WARNINGS})
target_compile_definitions(volkit_bench PRIVATE KORVEL_STANDIN_DIR="${KORVEL_STANDIN_DIR}")
target_link_libraries(volkit_bench PRIVATE korvelapp drivers benchkit)
add_dependencies(volkit_bench volkit_standin)
