# The address viewer's contact list with books at their limits: filling it
# with 2,000 contacts in browse and picker mode, sorting the rows by each
# field, listing 200 groups in picker mode.
mfd_bench(bookview_list_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/bookview_list_bench.cc
  LIBS bookview_contactlist platform_ui platform_win32)
if(TARGET bookview_list_bench)
  # Bound by name at run time, as the viewer binds it.
  add_dependencies(bookview_list_bench contactdb KVLang)
endif()
