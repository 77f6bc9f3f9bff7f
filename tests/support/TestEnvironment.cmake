# The environment every test runs in, here and in the fuzz build, which
# CheckTestProperties.cmake looks for on each test.
cmake_path(GET CMAKE_CURRENT_LIST_DIR PARENT_PATH zv_tests_dir)
set(ZV_TEST_ENV
    "QT_QPA_PLATFORM=offscreen"
    "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1"
    "LSAN_OPTIONS=suppressions=${zv_tests_dir}/lsan.supp:print_suppressions=0"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
