// Placeholder until the Launcher's sources land.
