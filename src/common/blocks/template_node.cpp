// template_node
