# Compiler settings shared by every target of the tree.
# Shading results are exact to the last float step: no contraction into
# fused multiply-adds and no fast-math anywhere.
add_compile_options(-Wall -Wextra -ffp-contract=off -fno-fast-math)

if(HEVRA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
