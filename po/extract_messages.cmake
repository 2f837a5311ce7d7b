# Writes the template POT of every message in SOURCES; those of SHARED_SOURCES, which both
# programs show, once more under the context "desktop" for the desktop program's wording.
# Only Korvane's own keywords are read: -k drops gettext's default ones.
set(options --from-code=UTF-8 --language=C++ -k --keyword=translate --keyword=KORVANE_NOOP_TRANSLATE
  --add-comments=TRANSLATORS: --add-location=file --package-name=korvane
  --package-version=${VERSION} --msgid-bugs-address=developers@korvane.example)
execute_process(
  COMMAND ${XGETTEXT} ${options} --output=${POT}.all ${SOURCES}
  WORKING_DIRECTORY ${SOURCE_DIR}
  COMMAND_ERROR_IS_FATAL ANY)
execute_process(
  COMMAND ${XGETTEXT} ${options} --omit-header --output=${POT}.shared ${SHARED_SOURCES}
  WORKING_DIRECTORY ${SOURCE_DIR}
  COMMAND_ERROR_IS_FATAL ANY)
file(READ ${POT}.all all)
# The creation date would change the template on every run.
string(REGEX REPLACE "\"POT-Creation-Date: [^\"]*\"\n" "" all "${all}")
set(shared "")
if(EXISTS ${POT}.shared)
  file(READ ${POT}.shared shared)
  string(REPLACE "\nmsgid \"" "\nmsgctxt \"desktop\"\nmsgid \"" shared "\n${shared}")
endif()
file(WRITE ${POT}.new "${all}${shared}")
file(REMOVE ${POT}.all ${POT}.shared)
file(RENAME ${POT}.new ${POT})
