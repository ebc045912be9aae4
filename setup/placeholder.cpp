// Placeholder until Setup's sources land.
