// The text cells of the template need a text shape. Until the engine registers its own, this
// plain one (box, lines of text, font, alignment and layout) is registered under the same class
// name so the template loads and paints; the engine's class wins whenever it is registered.
#pragma once

// Registers the plain text shape unless a text class is already known.
void EnsureTextClass();
