// What the frame calls in the dialogs built beside it: About and Customize
// View (commands 104 and 32785).
#pragma once

class main_frame;

// The About box, owned by the frame window.
void show_about_dialog(main_frame& frame);
// "Customize View" with the five layout booleans: tree pane, menu bar,
// toolbar, description bar, status bar. The dialog applies changes itself.
void show_customize_view_dialog(main_frame& frame);
