// The engine's start: what every program and test that uses the engine calls once before it
// loads, pastes or creates controls by class name.
#pragma once

// Registers the clipboard format "Velart controls" and the control classes in their fixed order,
// and lets the shapes install their clipboard hooks. Calling it again changes nothing; after
// ClearControlClasses it fills the registry anew.
void InitializeVelart();
