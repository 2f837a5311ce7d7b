# Debian's hardening flags for the optimised builds, as dpkg-buildflags gives them with every
# hardening feature on: fortified string and memory functions, stack protection, read-only
# relocations bound at load time. Only these flags are taken: dpkg-buildflags' optimisation
# and debugging flags, or whatever the environment adds to them, would change what the
# presets build, and the report's floating-point results must stay as they are.
option(KORVANE_HARDENING "Build the optimised configurations with Debian's hardening flags" ON)

function(korvane_hardening_flags out_compile out_link)
  # What dpkg-buildflags gives on Debian 12, for a machine without it.
  set(compile -D_FORTIFY_SOURCE=2 -fstack-protector-strong -Wformat -Werror=format-security)
  set(link -Wl,-z,relro -Wl,-z,now)
  find_program(KORVANE_DPKG_BUILDFLAGS dpkg-buildflags)
  if(KORVANE_DPKG_BUILDFLAGS)
    set(compile)
    set(link)
    foreach(kind IN ITEMS CPPFLAGS CXXFLAGS LDFLAGS)
      execute_process(
        COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                ${KORVANE_DPKG_BUILDFLAGS} --get ${kind}
        OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
      if(NOT status EQUAL 0)
        message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed")
      endif()
      separate_arguments(flags UNIX_COMMAND "${flags}")
      foreach(flag IN LISTS flags)
        if(flag MATCHES "^(-D_FORTIFY_SOURCE=[0-9]|-fstack-protector(-strong|-all)?|-fstack-clash-protection|-fcf-protection(=[a-z]+)?|-mbranch-protection=[a-z+-]+|-Wformat(=2)?|-Werror=format-security)$")
          list(APPEND compile ${flag})
        elseif(flag MATCHES "^-Wl,-z,(relro|now)$")
          list(APPEND link ${flag})
        endif()
      endforeach()
    endforeach()
  endif()
  set(${out_compile} ${compile} PARENT_SCOPE)
  set(${out_link} ${link} PARENT_SCOPE)
endfunction()

# Fortification needs optimisation; the sanitizers and libFuzzer bring checks of their own.
if(KORVANE_HARDENING AND NOT KORVANE_SANITIZE AND NOT KORVANE_BUILD_FUZZERS)
  korvane_hardening_flags(hardening_compile hardening_link)
  list(JOIN hardening_compile " " shown_compile)
  list(JOIN hardening_link " " shown_link)
  message(STATUS "Hardening flags of the Release, RelWithDebInfo and MinSizeRel builds: ${shown_compile} ${shown_link}")
  set(optimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
  foreach(flag IN LISTS hardening_compile)
    add_compile_options("$<${optimised}:${flag}>")
  endforeach()
  foreach(flag IN LISTS hardening_link)
    add_link_options("$<${optimised}:${flag}>")
  endforeach()
endif()
