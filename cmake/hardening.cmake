# Hardening builds, each in a build folder of its own (make sanitize, make fuzz); the release build is untouched.
#   VELMO_SANITIZE: everything (kit, module, C++ tests) with AddressSanitizer and UndefinedBehaviorSanitizer.
#   VELMO_FUZZ:     the libFuzzer programs of tests/fuzz (clang only), over a kit instrumented for coverage and
#                   built with the same sanitizers.
# Undefined behaviour stops the program at the first finding instead of printing and going on, so that a test or
# a fuzz run cannot pass over it.
option(VELMO_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(VELMO_FUZZ "Build the libFuzzer programs of tests/fuzz (needs clang)" OFF)

set(VELMO_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)

if(VELMO_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "VELMO_FUZZ needs clang for libFuzzer: configure with CC=clang CXX=clang++")
  endif()
  add_compile_options(${VELMO_SANITIZER_FLAGS} -fsanitize=fuzzer-no-link)
  add_link_options(${VELMO_SANITIZER_FLAGS})
  # The fuzz runs are tests of this build folder (ctest), whether or not the C++ tests are built.
  enable_testing()
elseif(VELMO_SANITIZE)
  add_compile_options(${VELMO_SANITIZER_FLAGS})
  add_link_options(${VELMO_SANITIZER_FLAGS})
endif()
