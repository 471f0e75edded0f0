# pendrel_add_resources(TARGET DESCRIPTION)
#
# Compiles DESCRIPTION (a resource description, see tools/rescomp/main.cpp)
# into a resource archive and stores it in TARGET's executable file, in the
# ELF section ".be.resources", each time the target is linked. The section
# is not loaded into memory; strip and installing keep it. The target is
# linked again whenever the archive changes, so a changed description or
# icon reaches the executable.
function(pendrel_add_resources target description)
  get_filename_component(description ${description} ABSOLUTE)
  set(archive ${CMAKE_CURRENT_BINARY_DIR}/${target}.rsrc)
  set(depfile ${CMAKE_CURRENT_BINARY_DIR}/${target}.rsrc.d)
  add_custom_command(
    OUTPUT ${archive}
    COMMAND rescomp -d ${depfile} -o ${archive} ${description}
    DEPENDS rescomp ${description}
    DEPFILE ${depfile}
    COMMENT "Compiling the resources of ${target}"
    VERBATIM)
  add_custom_target(${target}_resources DEPENDS ${archive})
  add_dependencies(${target} ${target}_resources)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${archive})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_OBJCOPY}
      --remove-section .be.resources
      --add-section .be.resources=${archive}
      --set-section-flags .be.resources=noload,readonly
      $<TARGET_FILE:${target}>
    VERBATIM)
endfunction()
