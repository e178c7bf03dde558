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

# For Windows: 7z.exe and qrencode.exe as scripts/windows-deps.sh cross-built them, copied beside
# the executables (Windows and Wine start a program by its file, not through a link).
function(quillbox_copy_windows_programs dir)
  file(MAKE_DIRECTORY ${dir})
  foreach(program 7z.exe qrencode.exe)
    set(source ${QUILLBOX_WINDOWS_DEPS_PREFIX}/bin/${program})
    if(EXISTS ${source})
      file(COPY_FILE ${source} ${dir}/${program} ONLY_IF_DIFFERENT)
    else()
      message(WARNING "${source} missing: run scripts/windows-deps.sh")
    endif()
  endforeach()
endfunction()
