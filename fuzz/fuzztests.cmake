# The harnesses of a fuzz build (LEXIPHON_FUZZ_BUILD, made by scripts/fuzz
# --build-only) as tests of this build, label fuzz: each harness once over its
# corpus in the tree (the regression test of every input kept there), then
# fuzzing for a short fixed time from a copy of that corpus.
include(${CMAKE_CURRENT_LIST_DIR}/harnesses.cmake)
set(LEXIPHON_FUZZ_SECONDS 15 CACHE STRING "How long each harness fuzzes in the test run")
foreach(entry ${LEXIPHON_FUZZ_HARNESSES})
  string(REPLACE "=" ";" entry "${entry}")
  list(GET entry 0 name)
  set(run ${CMAKE_CURRENT_LIST_DIR}/run-harness ${LEXIPHON_FUZZ_BUILD}/fuzz/fuzz_${name}
      ${CMAKE_CURRENT_LIST_DIR}/corpus/${name})
  add_test(NAME Fuzz.${name}.Corpus COMMAND ${run} 0 ${CMAKE_BINARY_DIR}/fuzz-run/${name})
  add_test(NAME Fuzz.${name}.Fuzz
           COMMAND ${run} ${LEXIPHON_FUZZ_SECONDS} ${CMAKE_BINARY_DIR}/fuzz-run/${name})
  set_tests_properties(Fuzz.${name}.Corpus Fuzz.${name}.Fuzz PROPERTIES LABELS fuzz TIMEOUT 300)
endforeach()
