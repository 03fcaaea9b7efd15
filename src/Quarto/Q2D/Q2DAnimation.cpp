// Anchors of the 2D animation bases the pane tree calls.
#include "Quarto/Q2D/Q2DAnimation.h"

Q2DAnmBase::~Q2DAnmBase() = default;

Q2DAnmTransform::~Q2DAnmTransform() = default;

void Q2DAnmTransform::getTransform(std::uint16_t, Q2DTransformRecord*) const {}
