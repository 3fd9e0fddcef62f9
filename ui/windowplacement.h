#pragma once

class QWidget;

namespace tavolin {

// Moves a top-level window so that it is centred on the available area of its screen.
void CentreOnScreen(QWidget* window);

}  // namespace tavolin
