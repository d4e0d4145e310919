// text_note
