import react from '@vitejs/plugin-react';
import { defineConfig } from 'vitest/config';

export default defineConfig({
  plugins: [react()],
  // The page is served from memory under the program's own scheme; absolute paths keep the
  // shell and the bundle pointing at the same keys of the asset table.
  base: '/',
  clearScreen: false,
  server: { port: 1420, strictPort: true },
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    // WebKitGTK 2.50 runs modern JavaScript; no legacy transforms.
    target: 'es2022',
    // One style sheet and no inlined assets: every file is a key of the embedded table.
    cssCodeSplit: false,
    assetsInlineLimit: 0,
    modulePreload: false,
    sourcemap: false,
  },
  test: {
    environment: 'jsdom',
    include: ['src/**/*.test.{ts,tsx}'],
    restoreMocks: true,
  },
});
