# Resources of modules.
#
# hb_add_resources(<target> <script.rc> [DEPENDS <file>...])
#   Compiles the module's resource script at build time with the project's
#   resource compiler (tools/rc) and links the compiled area into the target
#   in its page-aligned, writable ".rsrc" section; the module registers the
#   area with the platform layer when it is mapped. Headers the script
#   includes and the files it names are tracked by the compiler itself;
#   DEPENDS adds any other file whose change should recompile the script.
#   Include paths: the script's folder and the target's source folder.
function(hb_add_resources target script)
  cmake_parse_arguments(R "" "" "DEPENDS" ${ARGN})
  # A module has one resource area, as an image has one resource directory.
  get_target_property(already ${target} HB_RESOURCE_SCRIPT)
  if(already)
    message(FATAL_ERROR "hb_add_resources(${target}): the target already has its resources from ${already}")
  endif()
  set_target_properties(${target} PROPERTIES HB_RESOURCE_SCRIPT "${script}")
  get_filename_component(script_abs "${script}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  get_filename_component(script_name "${script}" NAME_WE)
  set(out_dir "${CMAKE_CURRENT_BINARY_DIR}/${target}.rsrc")
  file(MAKE_DIRECTORY "${out_dir}")
  set(area "${out_dir}/${script_name}.res")
  set(stub "${out_dir}/${script_name}_rsrc.cpp")
  add_custom_command(
    OUTPUT "${area}" "${stub}"
    COMMAND $<TARGET_FILE:hb_rc> -I "${CMAKE_CURRENT_SOURCE_DIR}"
            -o "${area}" -s "${stub}" -d "${out_dir}/${script_name}.d" "${script_abs}"
    DEPENDS hb_rc "${script_abs}" ${R_DEPENDS}
    DEPFILE "${out_dir}/${script_name}.d"
    COMMENT "Compiling resources ${script} for ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE "${stub}")
  # The stub's object embeds the area: rebuild it when the area changes.
  set_source_files_properties("${stub}" PROPERTIES GENERATED TRUE OBJECT_DEPENDS "${area}")
endfunction()
