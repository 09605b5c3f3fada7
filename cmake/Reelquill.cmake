# Build helpers shared by the layer folders, the tests and the benchmarks.

set(RQ_WARNINGS -Wall -Wextra -Wno-unused-parameter)

function(rq_add_subdirectory_if_present dir)
  if(EXISTS ${PROJECT_SOURCE_DIR}/${dir}/CMakeLists.txt)
    add_subdirectory(${dir})
  endif()
endfunction()

# rq_add_layer(<name> LINKS <targets...>)
# One static library per folder, made of every .cpp and .h in it (subfolders
# included), so adding a class needs no edit of the build files.
function(rq_add_layer name)
  cmake_parse_arguments(A "" "" "LINKS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
  set(cpps ${srcs})
  list(FILTER cpps INCLUDE REGEX "\\.cpp$")
  if(NOT cpps)
    add_library(rq_${name} INTERFACE)
    target_include_directories(rq_${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(rq_${name} INTERFACE ${A_LINKS})
    return()
  endif()
  add_library(rq_${name} STATIC ${srcs})
  target_include_directories(rq_${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(rq_${name} PUBLIC ${A_LINKS})
  target_compile_options(rq_${name} PRIVATE ${RQ_WARNINGS})
endfunction()

# rq_add_test_folder(<folder> [GUI] LINKS <targets...>)
# One GoogleTest executable per tests/<folder>, every test registered with
# CTest on its own, each with a time-out and the offscreen platform.
function(rq_add_test_folder folder)
  cmake_parse_arguments(A "GUI" "" "LINKS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.h)
  if(NOT srcs)
    return()
  endif()
  set(exe test_${folder})
  add_executable(${exe} ${srcs})
  target_compile_options(${exe} PRIVATE ${RQ_WARNINGS})
  if(A_GUI)
    target_link_libraries(${exe} PRIVATE rq_test_main_gui)
  else()
    target_link_libraries(${exe} PRIVATE rq_test_main_core)
  endif()
  target_link_libraries(${exe} PRIVATE ${A_LINKS} rq_test_support GTest::gtest GTest::gmock Qt6::Test)
  target_compile_definitions(${exe} PRIVATE
    RQ_SOURCE_DIR="${PROJECT_SOURCE_DIR}" RQ_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${exe}
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300 ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# rq_add_benchmark(<name> <sources...> LINKS <targets...>)
function(rq_add_benchmark name)
  cmake_parse_arguments(A "" "" "LINKS" ${ARGN})
  add_executable(${name} ${A_UNPARSED_ARGUMENTS})
  target_compile_options(${name} PRIVATE ${RQ_WARNINGS})
  target_link_libraries(${name} PRIVATE ${A_LINKS} benchmark::benchmark)
endfunction()
