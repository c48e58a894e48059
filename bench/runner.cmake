# Throughput of the pipe readers against a raw read() loop; run by hand:
#   <build>/bench/runner_bench
add_executable(runner_bench ${CMAKE_CURRENT_LIST_DIR}/runner_bench.cpp)
target_compile_options(runner_bench PRIVATE ${KORVEL_WARNINGS})
target_link_libraries(runner_bench PRIVATE runner benchkit)
add_dependencies(runner_bench childsim)
