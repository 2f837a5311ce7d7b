# Fails when a catalogue, as merged with the template of the sources, lacks a translation or
# holds a fuzzy one: every message must be in every language. CATALOGUES is a list of files.
foreach(catalogue IN LISTS CATALOGUES)
  execute_process(COMMAND ${MSGFMT} --check --statistics --output-file=/dev/null ${catalogue}
    RESULT_VARIABLE status ERROR_VARIABLE statistics)
  message(STATUS "${catalogue}: ${statistics}")
  if(NOT status EQUAL 0 OR statistics MATCHES "untranslated|fuzzy")
    message(FATAL_ERROR "${catalogue} is not complete: ${statistics}")
  endif()
endforeach()
