# A pane on a 20,000-entry host directory: FillList against the driver's
# LoadDir, and korvel's start on that directory; run by hand under a display:
#   <build>/bench/pane_bench
add_executable(pane_bench ${CMAKE_CURRENT_LIST_DIR}/pane_bench.cpp)
target_compile_options(pane_bench PRIVATE ${KORVEL_WARNINGS})
target_compile_definitions(pane_bench PRIVATE KORVEL_EXECUTABLE="$<TARGET_FILE:korvel>")
target_link_libraries(pane_bench PRIVATE korvelapp drivers benchprogram)
add_dependencies(pane_bench korvel)
