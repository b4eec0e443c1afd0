# The search dialog's book search: a 2,000-contact book searched through
# FindDetailContact with every contact matching, and the rows sorted.
mfd_bench(bookmgr_search_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/bookmgr_search_bench.cc
  LIBS bookmgr_core platform_registry platform_win32)
if(TARGET bookmgr_search_bench)
  add_dependencies(bookmgr_search_bench bookmgr contactdb KVLang)
endif()
