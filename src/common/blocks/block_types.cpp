// block_types
