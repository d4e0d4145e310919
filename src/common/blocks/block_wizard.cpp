// block_wizard
