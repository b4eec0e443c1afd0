// The toolkit's look made to fit the rectangles of dialog templates: combo
// boxes as tall as a template's edit box and a tab control's row of tabs no
// taller than the model's, whatever the theme's paddings; combo boxes open
// their items as a list, quick to fill however long (GUI thread).
#pragma once

namespace mfd::ui::wx {

// Once, after the toolkit has opened the display.
void FitThemeToTemplates();

}  // namespace mfd::ui::wx
