# The address viewer's CSV files: importing a book of 2,000 contacts, 200
# groups and 2,000 memberships, exporting it, and reading the file alone,
# beside Python's csv module reading the same file.
mfd_bench(bookview_csv_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/bookview_csv_bench.cc
  LIBS bookfiles platform_win32)
if(TARGET bookview_csv_bench)
  # Bound by name at run time, as the viewer binds it.
  add_dependencies(bookview_csv_bench contactdb KVLang)
endif()
