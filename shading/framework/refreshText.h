// The text that texture plug-ins run after registering and after
// deregistering their node type: it refreshes the render-node creation
// window, when that window is open, for the node's classification.
#pragma once

#include <string>

// Private to each plug-in, like the texture library.
#pragma GCC visibility push(hidden)

namespace texnode {

// if( `window -exists createRenderNodeWindow` )<blanks>{refreshCreateRenderNodeWindow("<classification>");}
// followed by one line feed. `blanks` is the number of blanks before the
// opening brace (one for denim, two for the other textures).
inline std::string refreshText(const std::string& classification, int blanks)
{
    std::string text = "if( `window -exists createRenderNodeWindow` )";
    text.append(blanks > 0 ? static_cast<std::size_t>(blanks) : 0u, ' ');
    text += "{refreshCreateRenderNodeWindow(\"";
    text += classification;
    text += "\");}\n";
    return text;
}

}  // namespace texnode

#pragma GCC visibility pop
