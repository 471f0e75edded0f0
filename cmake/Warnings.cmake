# Every target of the tree builds with these. Four-character constants
# ('ENCD') are how the BeOS API names message codes and types, so the
# multi-character warning says nothing useful here. The kit is classes
# that programs derive from: an overriding hook says so (override), and a
# class with virtual methods is deleted through its base.
add_compile_options(-Wall -Wextra -Wno-multichar
  $<$<COMPILE_LANGUAGE:CXX>:-Wsuggest-override>
  $<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor>)
if(PENDREL_WERROR)
  add_compile_options(-Werror)
endif()
