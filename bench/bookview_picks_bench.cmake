# The address viewer's destination picks on a window run in this program:
# Select Fax Number over 400 selected rows, the Destinations dialog filled
# with 400 picks and its OK. Other cases of the viewer's commands join it in
# their own bookview_picks_bench_*.cc files (BENCHMARK_MAIN is in this one).
file(GLOB bookview_picks_bench_more ${CMAKE_CURRENT_LIST_DIR}/bookview_picks_bench_*.cc)
mfd_bench(bookview_picks_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/bookview_picks_bench.cc
  ${bookview_picks_bench_more}
  LIBS bookview_core common_kvlang common_bookapi platform_ui platform_win32)
if(TARGET bookview_picks_bench)
  # Bound by name at run time, as the viewer binds them.
  add_dependencies(bookview_picks_bench contactdb KVLang bookmgr)
endif()
