// The property page of the panel text translation (the node itself is in panels/). Not
// built yet: the translation shows its name rows only.
#include "panels/translation_node.hpp"
