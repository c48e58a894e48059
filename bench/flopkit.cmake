# Copy-out of a floppy image through the flopkit double against the
# double's own run into a file; run by hand under a display:
#   <build>/bench/flopkit_bench
add_executable(flopkit_bench ${CMAKE_CURRENT_LIST_DIR}/flopkit_bench.cpp)
target_compile_options(flopkit_bench PRIVATE ${KORVEL_WARNINGS})
target_link_libraries(flopkit_bench PRIVATE korvelapp drivers benchkit)
add_dependencies(flopkit_bench flopkit_double)
