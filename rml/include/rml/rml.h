// File: rml/rml.h
//
// The document engine's public interface in one include, and the alias
// under which callers name it (`Rml::Element*`).
#pragma once

#include "rml/context.h"
#include "rml/controls.h"
#include "rml/document.h"
#include "rml/element.h"
#include "rml/event.h"
#include "rml/markup.h"
#include "rml/style_sheet.h"

namespace Rml = qstl::rml;
