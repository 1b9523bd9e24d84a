# The layers of src, enforced by the compiler. Every library gets an include root of its own that
# links to its folder only, so "app/tdm.h" is found by the libraries that link incorpora_app
# (directly or through what they link) and by no other: an include against the layering fails
# to build.
#
#   incorpora_layer(<target> <folder> [HEADERS <file>...])
#
# HEADERS links just those files of the folder, for a library that owns part of a folder.
function(incorpora_layer target folder)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "HEADERS")
  set(root ${PROJECT_BINARY_DIR}/layers/${target})
  set(source ${PROJECT_SOURCE_DIR}/src/${folder})
  if(arg_HEADERS)
    file(MAKE_DIRECTORY ${root}/${folder})
    foreach(header IN LISTS arg_HEADERS)
      file(CREATE_LINK ${source}/${header} ${root}/${folder}/${header} SYMBOLIC)
    endforeach()
  else()
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${source} ${root}/${folder} SYMBOLIC)
  endif()
  target_include_directories(${target} PUBLIC ${root})
endfunction()
