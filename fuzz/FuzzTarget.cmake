# olmadra_fuzz_target(<name> <sources...>): a libFuzzer executable built with clang, AddressSanitizer
# and UndefinedBehaviorSanitizer, C++20, with the checkout as its include root. Included by the
# fuzz projects; sources name files under OLMADRA_ROOT.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
get_filename_component(OLMADRA_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)

function(olmadra_fuzz_target name)
  add_executable(${name} ${ARGN})
  target_include_directories(${name} PRIVATE ${OLMADRA_ROOT})
  set(sanitizers -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
  target_compile_options(${name} PRIVATE ${sanitizers} -g -O1)
  target_link_options(${name} PRIVATE ${sanitizers})
endfunction()
