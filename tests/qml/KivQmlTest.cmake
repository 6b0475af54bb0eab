# Qt Quick Test helpers, included by tests/CMakeLists.txt so that every test folder can
# use kiv_add_qml_test.

# Qt Quick Test support: one runner that loads the program's types and the harness
# module "KivHarness" (tests/qml/harness), then runs every tst_*.qml of a folder.
add_library(kivqmltestsupport STATIC
    ${CMAKE_CURRENT_LIST_DIR}/support/quicktestsetup.h
    ${CMAKE_CURRENT_LIST_DIR}/support/quicktestsetup.cpp
    ${CMAKE_CURRENT_LIST_DIR}/support/qmltesttools.h
    ${CMAKE_CURRENT_LIST_DIR}/support/qmltesttools.cpp)
target_include_directories(kivqmltestsupport PUBLIC ${CMAKE_CURRENT_LIST_DIR}/support)
target_compile_definitions(kivqmltestsupport PRIVATE
    KIV_QML_HARNESS_DIR="${CMAKE_CURRENT_LIST_DIR}/harness")
target_link_libraries(kivqmltestsupport PUBLIC kivcore kivtestsupport Qt5::QuickTest Qt5::Test)

add_executable(kiv_quicktest ${CMAKE_CURRENT_LIST_DIR}/support/quicktestmain.cpp)
target_link_libraries(kiv_quicktest PRIVATE kivqmltestsupport kivresources)
set_target_properties(kiv_quicktest PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)

# The same runner with the real Controller against the stand-in backend (the QML
# singleton "Standin" of module "KivStandin 1.0", tests/qml/support/qmlstandin.h).
add_executable(kiv_quicktest_standin
    ${CMAKE_CURRENT_LIST_DIR}/support/standinquicktestmain.cpp
    ${CMAKE_CURRENT_LIST_DIR}/support/qmlstandin.h
    ${CMAKE_CURRENT_LIST_DIR}/support/qmlstandin.cpp)
target_link_libraries(kiv_quicktest_standin PRIVATE kivqmltestsupport kivstandins kivresources)
set_target_properties(kiv_quicktest_standin PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)

# kiv_add_qml_test(NAME DIR [GUI] [STANDIN] [TIMEOUT s] [ENV k=v ...]); TIMEOUT as for
# kiv_add_test (kiv_test_limit).
# Runs the Qt Quick tests (tst_*.qml) of DIR, a folder relative to the calling
# CMakeLists.txt, with the harness; headless on the software scene graph by default,
# GUI runs them on an Xvfb display of their own (OpenGL through Mesa). STANDIN runs them
# with the stand-in backend's runner.
function(kiv_add_qml_test NAME DIR)
    cmake_parse_arguments(T "GUI;STANDIN" "TIMEOUT" "ENV" ${ARGN})
    get_filename_component(_dir ${DIR} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    set(_runner $<TARGET_FILE:kiv_quicktest>)
    if(T_STANDIN)
        set(_runner $<TARGET_FILE:kiv_quicktest_standin>)
    endif()
    if(T_GUI)
        add_test(NAME ${NAME} COMMAND bash ${KIV_OWN_DISPLAY} ${_runner} -input ${_dir})
    else()
        add_test(NAME ${NAME} COMMAND ${_runner} -input ${_dir})
    endif()
    kiv_test_home_env(${NAME} _home)
    set(_env ${KIV_TEST_ENV} ${_home} ${T_ENV})
    if(T_STANDIN)
        list(APPEND _env "KIV_TEST_CERT_DIR=${KIV_TEST_CERT_DIR}")
        set_tests_properties(${NAME} PROPERTIES FIXTURES_REQUIRED standin_certs)
    endif()
    if(T_GUI)
        list(FILTER _env EXCLUDE REGEX "^QT_(QPA_PLATFORM|QUICK_BACKEND)=")
        list(APPEND _env "QT_QPA_PLATFORM=xcb")
    endif()
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 60)
    endif()
    kiv_test_limit(_limit ${T_TIMEOUT} "${T_GUI}")
    set_tests_properties(${NAME} PROPERTIES ENVIRONMENT "${_env}" TIMEOUT ${_limit})
endfunction()

