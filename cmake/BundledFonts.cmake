# The bundled fonts are kept as WOFF2 (small, as their packages ship them) but
# built into the program as plain TrueType: FreeType decompresses a WOFF2 font
# every time a face is opened, once to register it and again to draw with it,
# which was most of the start-up's own time.
find_package(Freetype REQUIRED)
add_executable(fw_font_sfnt ${PROJECT_SOURCE_DIR}/tools/fonts/font_sfnt.cpp)
target_link_libraries(fw_font_sfnt PRIVATE Freetype::Freetype)

# fw_bundled_fonts(<target> <resource name> PREFIX <qrc prefix> FILES <font files>)
# adds a resource named like a .qrc of that name: each file under PREFIX by its
# name with a .ttf ending (a .ttf file as it is).
function(fw_bundled_fonts target name)
  cmake_parse_arguments(ARG "" "PREFIX" "FILES" ${ARGN})
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${name})
  set(entries "")
  set(outputs)
  foreach(file ${ARG_FILES})
    get_filename_component(base ${file} NAME_WLE)
    set(out ${dir}/${base}.ttf)
    add_custom_command(OUTPUT ${out} COMMAND fw_font_sfnt ${file} ${out} DEPENDS fw_font_sfnt ${file}
                       COMMENT "Decompressing ${base}" VERBATIM)
    string(APPEND entries "    <file alias=\"${base}.ttf\">${base}.ttf</file>\n")
    list(APPEND outputs ${out})
  endforeach()
  file(CONFIGURE OUTPUT ${dir}/${name}.qrc CONTENT
       "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n  <qresource prefix=\"${ARG_PREFIX}\">\n${entries}  </qresource>\n</RCC>\n")
  set_source_files_properties(${dir}/${name}.qrc PROPERTIES SKIP_AUTORCC ON)
  qt_add_resources(sources ${dir}/${name}.qrc)
  set_source_files_properties(${sources} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON SKIP_AUTOMOC ON)
  target_sources(${target} PRIVATE ${sources})
endfunction()
