// A user action: one thing the user can ask for, from the native menu, a shortcut or a button.

export interface Action {
  name: string;
  run(): void | Promise<void>;
}
