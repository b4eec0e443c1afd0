# The search dialog's searches: a 2,000-contact book searched through
# FindDetailContact with every contact matching, and the rows sorted, beside
# a full walk of the book; 10,000 and 30,000 entries of the slapd peer
# searched through dirquery beside ldapsearch.
mfd_bench(bookmgr_search_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/bookmgr_search_bench.cc
  LIBS bookmgr_core platform_registry platform_win32 ldap_peer)
if(TARGET bookmgr_search_bench)
  # Bound by name at run time, as the manager and its worker bind them.
  add_dependencies(bookmgr_search_bench bookmgr contactdb dirquery KVLang)
endif()
