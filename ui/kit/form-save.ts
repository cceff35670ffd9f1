// An inline form's save: input checked first, then saved once; a refusal or
// a failed save is shown in the form, which keeps its input.
import { useState } from 'react';
import { actionFailedText } from './notices';

export interface FormSave {
  saving: boolean;
  error: string | null;
  /** `check` gives the validation message, or null to save. */
  submit: (check: () => string | null, save: () => Promise<void>) => Promise<void>;
}

export function useFormSave(): FormSave {
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const submit = async (check: () => string | null, save: () => Promise<void>) => {
    if (saving) return;
    const problem = check();
    setError(problem);
    if (problem) return;
    setSaving(true);
    try {
      await save();
    } catch (failure) {
      setError(actionFailedText('Save', failure));
    } finally {
      setSaving(false);
    }
  };
  return { saving, error, submit };
}
