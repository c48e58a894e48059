# tamsel's two copies through the flopkit double against the double's own
# runs of the same commands, and its host list and start on a large
# directory; run by hand under a display:
#   <build>/bench/tamsel_bench
add_executable(tamsel_bench ${CMAKE_CURRENT_LIST_DIR}/tamsel_bench.cpp
                            ${CMAKE_SOURCE_DIR}/tests/tamsel/TamselTestApp.cpp)
target_compile_options(tamsel_bench PRIVATE ${KORVEL_WARNINGS})
target_compile_definitions(tamsel_bench PRIVATE TAMSEL_EXECUTABLE="$<TARGET_FILE:tamsel>")
target_link_libraries(tamsel_bench PRIVATE tamselcore benchprogram)
add_dependencies(tamsel_bench flopkit_double tamsel)
