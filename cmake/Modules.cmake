# dk_module(NAME SOURCES ... DEPS ... [PRIVATE_DEPS ...])
# One folder, one static library. Headers are included as "engine/core/Node.h".
function(dk_module name)
    cmake_parse_arguments(M "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
    add_library(${name} STATIC ${M_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_compile_options(${name} PRIVATE -Wall -Wextra)
    target_link_libraries(${name} PUBLIC ${M_DEPS} PRIVATE ${M_PRIVATE_DEPS})
endfunction()

# dk_test(NAME SOURCES ... DEPS ... [PROPERTIES ...]): one GoogleTest program, its tests listed in
# CTest, each with the test properties given.
function(dk_test name)
    cmake_parse_arguments(T "" "" "SOURCES;DEPS;PROPERTIES" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_compile_options(${name} PRIVATE -Wall -Wextra)
    target_link_libraries(${name} PRIVATE ${T_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "DK_ASSETS=${PROJECT_BINARY_DIR}/assets/pack" ${T_PROPERTIES})
endfunction()
