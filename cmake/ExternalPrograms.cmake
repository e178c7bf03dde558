# Quillbox runs 7z and qrencode from the folder of its own executable; on Linux those are links
# to the system's programs, made next to every executable the build produces.
function(quillbox_link_external_programs dir)
  file(MAKE_DIRECTORY ${dir})
  foreach(program 7z qrencode)
    find_program(QUILLBOX_${program}_PATH NAMES ${program} PATHS /usr/bin NO_CACHE)
    if(QUILLBOX_${program}_PATH)
      file(CREATE_LINK ${QUILLBOX_${program}_PATH} ${dir}/${program} SYMBOLIC)
    else()
      message(WARNING "${program} not found: install it (see README) for zip downloads / QR images")
    endif()
  endforeach()
endfunction()
