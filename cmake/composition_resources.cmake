# The font of the edge label and marker texts, and the print-direction picture.
tvq_embed_resource(tvq_processing resources/Roboto-Regular.ttf roboto_regular_ttf)
tvq_embed_resource(tvq_processing resources/print_direction_marker.png print_direction_marker_png)
