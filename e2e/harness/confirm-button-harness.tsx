// Mounts ConfirmButton on its own for the browser tests; never part of the app's build.
import { useState } from 'react';
import { createRoot } from 'react-dom/client';
import { ConfirmButton } from '../../ui/kit/confirm-button';
import '../../ui/theme.css';
import '../../ui/shell/shell.css';
import '../../ui/kit/kit.css';

function Harness() {
  const [runs, setRuns] = useState(0);
  const [mounted, setMounted] = useState(true);
  return (
    <div style={{ display: 'flex', gap: 12, padding: 24 }}>
      {mounted && <ConfirmButton label="Delete" confirmLabel="Delete?" onConfirm={() => setRuns((count) => count + 1)} />}
      <ConfirmButton label="Remove" confirmLabel="Remove this record?" disabled onConfirm={() => setRuns((count) => count + 100)} />
      <ConfirmButton
        label="Drop"
        confirmLabel="Drop?"
        style={{ padding: '2px 6px', fontSize: 11 }}
        onConfirm={() => setRuns((count) => count + 1000)}
      />
      <button type="button" onClick={() => setMounted((shown) => !shown)}>
        Mount or unmount
      </button>
      <output aria-label="Runs">{runs}</output>
    </div>
  );
}

createRoot(document.getElementById('root')!).render(<Harness />);
