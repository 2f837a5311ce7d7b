# korvane_add_library(name sources...): one static library of a folder. Its sources and its
# users include headers by their path from the project's root; which of them a folder may
# include is the layers' business, checked by scripts/check-layers.
function(korvane_add_library name)
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()
